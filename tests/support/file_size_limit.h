#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

// Caps the size of any file this process writes, the way a full disk would stop a write part
// way through. Works for root too, which permission tricks do not. Writes past the cap fail
// with EFBIG instead of raising SIGXFSZ while the limit lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_old);
        _oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit capped = _old;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_old);
        signal(SIGXFSZ, _oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

// emscripten's file system takes no notice of RLIMIT_FSIZE: under node the capped write
// succeeds, so a test built on FileSizeLimit says so and skips itself there.
#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_FILE_SIZE_LIMITS() \
    GTEST_SKIP() << "emscripten ignores RLIMIT_FSIZE, so a full disk cannot be simulated"
#else
#define SKIP_WITHOUT_FILE_SIZE_LIMITS() static_cast<void>(0)
#endif
