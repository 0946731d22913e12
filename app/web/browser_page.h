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
// The page's overlays.
void showReady();
void showFatal(const std::string& message);
}  // namespace BrowserPage
