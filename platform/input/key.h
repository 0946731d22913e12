#pragma once
#include <cstddef>
#include <string_view>

// Keyboard keys that the game and its tools read. Front ends map their own key codes to these.
enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Left,
    Right,
    Up,
    Down,
    Space,
    Escape,
    Enter,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    Count
};

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

// Names as the game writes them: "a".."z", "0".."9", "left", "right", "up", "down", "space",
// "escape", "return" (or "enter"), "tab", "backspace", "left shift", "right shift". Letters and
// words in any case. Unknown names give Key::Unknown.
Key keyFromName(std::string_view name);
// The first of the names above; "unknown" for Key::Unknown.
const char* keyName(Key key);
