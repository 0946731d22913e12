#pragma once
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
