/*
 * Bridges C++ to the page's JavaScript: the EM_JS functions hold the script bodies, and the
 * BrowserPage functions at the end are thin wrappers over them. Mounting the data folder also
 * installs Module.herdingSync, which explicit syncs and the renames of saved files share, so both
 * go through the same overlap guard. Strings cross as pointers and are decoded at once into
 * JavaScript copies, so the later callbacks never touch C++ memory.
 */
#include "app/web/browser_page.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, herding_mount_data_folder, (const char* folder), {
    var path = UTF8ToString(folder);
    var syncing = false;
    var again = false;
    Module.herdingSync = function() {
        // However many calls arrive during a copy, the flag holds one request: three calls lead to
        // one further copy.
        if (syncing) { again = true; return; }
        syncing = true;
        FS.syncfs(false, function(err) {
            syncing = false;
            if (err) console.error('herding: the data folder could not be stored in the browser: ' + err);
            // The flag is cleared before the call; left set, it would start copy after copy
            // without end. A failed copy still honours a waiting request.
            if (again) { again = false; Module.herdingSync(); }
        });
    };
    // Every file the game writes ends with a rename over the old one (see the data folder's
    // atomic writes): that is a save, and the folder is stored after it.
    var rename = FS.rename;
    var pending = false;
    FS.rename = function(from, to) {
        var result = rename.apply(FS, arguments);
        // The added slash keeps a sibling such as /database from matching /data. The zero timeout
        // lets the running code return first, so several renames in one turn share one copy.
        if (String(to).indexOf(path + '/') === 0 && !pending) {
            pending = true;
            setTimeout(function() { pending = false; Module.herdingSync(); }, 0);
        }
        return result;
    };
    try { FS.mkdir(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(err) {
        if (err) console.error('herding: the stored data folder could not be read: ' + err);
        // Called after a read error too, so the game still starts, without the stored files.
        Module['_herding_data_folder_ready']();
    });
});

// Does nothing until the folder has been mounted.
EM_JS(void, herding_sync_data_folder, (), {
    if (Module.herdingSync) Module.herdingSync();
});

EM_JS(void, herding_resume_audio, (), {
    if (typeof AL === 'undefined') return;
    for (var id in AL.contexts) {
        var context = AL.contexts[id].audioCtx;
        if (context && context.state !== 'running') context.resume();
    }
});

EM_JS(void, herding_expose_audio_state, (), {
    window.herdingAudioContextState = function() {
        // The typeof test matters: reading an undeclared AL would throw. With several contexts,
        // the first one's state is returned.
        if (typeof AL === 'undefined') return 'none';
        for (var id in AL.contexts) return AL.contexts[id].audioCtx.state;
        return 'none';
    };
});

// A hidden probe whose padding is the safe area; its computed style reads the insets in CSS pixels.
EM_JS(double, herding_safe_inset, (int side), {
    var probe = document.getElementById('herding-safe-probe');
    if (!probe) {
        probe = document.createElement('div');
        probe.id = 'herding-safe-probe';
        probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
    }
    var style = getComputedStyle(probe);
    var value = [style.paddingLeft, style.paddingRight, style.paddingTop, style.paddingBottom][side];
    return parseFloat(value) || 0;
});

// Browsers refuse (and complain about) vibration before the first tap on the page.
EM_JS(void, herding_vibrate, (int milliseconds), {
    if (!navigator.vibrate) return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    navigator.vibrate(milliseconds);
});

// A page that does not define the named hook is left alone.
EM_JS(void, herding_page_call, (const char* name, const char* text), {
    var hook = Module[UTF8ToString(name)];
    if (hook) hook(UTF8ToString(text));
});
// clang-format on

namespace BrowserPage {
void mountDataFolder(const std::string& folder) {
    herding_mount_data_folder(folder.c_str());
}
void syncDataFolder() {
    herding_sync_data_folder();
}
void resumeAudio() {
    herding_resume_audio();
}
void exposeAudioState() {
    herding_expose_audio_state();
}
CssInsets safeAreaInsets() {
    // The numbers index the script's array of left, right, top, bottom, which is also the field
    // order of CssInsets; change them together.
    return {herding_safe_inset(0), herding_safe_inset(1), herding_safe_inset(2), herding_safe_inset(3)};
}
void vibrate(int milliseconds) {
    herding_vibrate(milliseconds);
}
void showReady() {
    herding_page_call("herdingReady", "");
}
void showFatal(const std::string& message) {
    herding_page_call("herdingFatal", message.c_str());
}
}  // namespace BrowserPage
