#include "app/session/press_router.h"

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_hit_test.h"

void PressRouter::releaseAll() {
    _queue.clear();
    _uiHolds = false;
    _scene.service<Input>().releaseAll();
}

void PressRouter::onFrameStart() {
    // A control's code may feed the pointer again; that waits for the next frame.
    _routing.swap(_queue);
    for (const Event& e : _routing) route(e);
    _routing.clear();
}

void PressRouter::route(const Event& e) {
    Input& input = _scene.service<Input>();
    switch (e.kind) {
        case Kind::Down:
            if (_uiHolds) return;
            // A second press without a release is the same finger moving, not a new tap.
            if (!input.pointerHeldNow() && UiHitTest::clickAt(_scene, e.at)) {
                _uiHolds = true;
                return;
            }
            input.pointerDown(e.at);
            return;
        case Kind::Move:
            if (!_uiHolds) input.pointerMove(e.at);
            return;
        case Kind::Up:
            if (_uiHolds) {
                _uiHolds = false;
                return;
            }
            input.pointerUp(e.at);
            return;
    }
}
