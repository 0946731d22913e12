#pragma once
#include <string>

// What the C++ side of the page asks of its JavaScript: the data folder kept in the browser's
// storage (IndexedDB), the audio context, and the page's loading and error overlays.
namespace BrowserPage {
// Mounts the persistent data folder at `folder`, loads what was stored there, and then calls the
// exported herding_data_folder_ready() (on a later turn of the browser's event loop).
void mountDataFolder(const std::string& folder);
// Copies the data folder to the browser's storage. Calls made while a copy runs are folded into
// one more copy after it, so copies never overlap.
void syncDataFolder();
// Resumes every audio context; browsers start them suspended until a gesture.
void resumeAudio();
// Lets the page ask for the state of the audio context (window.herdingAudioContextState).
void exposeAudioState();
// The safe-area insets of the page (notches, rounded corners, system bars), in CSS pixels, as
// the browser reports them through env(safe-area-inset-*).
struct CssInsets {
    double left = 0, right = 0, top = 0, bottom = 0;
};
CssInsets safeAreaInsets();
// Runs the vibration motor, where the browser has one (navigator.vibrate); elsewhere nothing.
void vibrate(int milliseconds);
// The page's overlays.
void showReady();
void showFatal(const std::string& message);
}  // namespace BrowserPage
