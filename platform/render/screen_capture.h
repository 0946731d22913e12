#pragma once
#include <string>
#include <vector>

class Scene;

// Saves what the screen shows as a PNG file. Front ends that render implement it and lend it to
// their scene (`scene.services().lend<ScreenCapture>(&capture)`, null to take it back); the core
// only asks. Without a front end the scene's capture refuses and says so in the log.
class ScreenCapture {
public:
    virtual ~ScreenCapture();
    // resolutionFactor 1 is the screen's own size, 2 twice its width and height. Returns
    // whether the file was (or will be, at the end of the frame) written.
    virtual bool capture(const std::string& path, int resolutionFactor) = 0;

    // The capture lent to `scene`, or the refusing default.
    static ScreenCapture& of(const Scene& scene);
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
