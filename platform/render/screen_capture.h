#pragma once
#include <string>
#include <vector>

// Saves what the screen shows as a PNG file. Front ends that render implement it; the core only
// asks. Without a front end the installed capture refuses and says so in the log.
class ScreenCapture {
public:
    virtual ~ScreenCapture();
    // resolutionFactor 1 is the screen's own size, 2 twice its width and height. Returns
    // whether the file was (or will be, at the end of the frame) written.
    virtual bool capture(const std::string& path, int resolutionFactor) = 0;

    // The installed capture. A capture that is destroyed while installed uninstalls itself.
    static ScreenCapture& current();
    // nullptr goes back to the refusing default. The caller keeps ownership.
    static void setCurrent(ScreenCapture* capture);
};

// Records the requests (tests).
class RecordingScreenCapture final : public ScreenCapture {
public:
    struct Request {
        std::string path;
        int resolutionFactor = 1;
    };

    bool capture(const std::string& path, int resolutionFactor) override;

    const std::vector<Request>& requests() const { return _requests; }
    void clear() { _requests.clear(); }
    // What capture() answers.
    bool succeed = true;

private:
    std::vector<Request> _requests;
};
