#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameSession;
class GlRenderer;
class GlWindow;
class PngScreenCapture;

// Pictures of headless play: one screenshot after a given time of play and/or a PNG every N
// frames, drawn offscreen (no display needed). Only frames that are written are drawn.
class HeadlessPictures {
public:
    struct Options {
        std::string screenshot;     // empty: none
        double screenshotAt = 4.0;  // seconds into the first stay in `screenshotState`
        std::string screenshotState = "GameInProgress";
        std::string framesDir;  // empty: none
        int frameEvery = 30;
        int width = 540;
        int height = 960;
    };

    explicit HeadlessPictures(Options options);
    ~HeadlessPictures();

    // Reads "WxH" (each side 16 to 8192 pixels) into the options; false with a reason.
    static bool parseSize(const std::string& text, Options& options, std::string& error);

    // Opens the offscreen context, shapes the scene's camera like the pictures and hooks into
    // the session's frames; false with a reason.
    bool attach(GameSession& session, std::string& error);
    void detach();
    bool screenshotWritten() const { return _screenshotWritten; }
    // Frames drawn and the mean time GL took to draw one (reading it back and encoding left out).
    long long framesDrawn() const { return _drawn; }
    double meanDrawMilliseconds() const { return _drawn ? _drawMs / static_cast<double>(_drawn) : 0.0; }
    size_t lastDrawCalls() const;

private:
    void onFrame();

    Options _options;
    GameSession* _session = nullptr;
    std::unique_ptr<GlWindow> _window;
    std::unique_ptr<GlRenderer> _renderer;
    std::unique_ptr<PngScreenCapture> _capture;
    long long _frame = 0;
    double _playStart = -1;
    bool _screenshotWritten = false;
    std::vector<uint8_t> _pixels;
    long long _drawn = 0;
    double _drawMs = 0;
};
