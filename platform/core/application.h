#pragma once

// Process-wide settings the game asks of its front end.
class Application {
public:
    // Frames per second the front end should aim at; 0 means as fast as it likes.
    static void setTargetFrameRate(int fps) { targetFrameRateValue() = fps; }
    static int targetFrameRate() { return targetFrameRateValue(); }

private:
    static int& targetFrameRateValue() {
        static int fps = 0;
        return fps;
    }
};
