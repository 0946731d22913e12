/*
 * Translates between key names and Key values. Letters and digits are computed from their position
 * in the enum, while the other keys go through kWords, which both directions search from the top.
 */
#include "platform/input/key.h"

#include <cctype>

namespace {
struct KeyName {
    Key key;
    const char* name;
};

// Order matters for Enter, which is listed twice: keyName returns the first match, "return", while
// keyFromName accepts both.
constexpr KeyName kWords[] = {
    {Key::Left, "left"},           {Key::Right, "right"},          {Key::Up, "up"},
    {Key::Down, "down"},           {Key::Space, "space"},          {Key::Escape, "escape"},
    {Key::Enter, "return"},        {Key::Enter, "enter"},          {Key::Tab, "tab"},
    {Key::Backspace, "backspace"}, {Key::LeftShift, "left shift"}, {Key::RightShift, "right shift"},
};

// The casts to unsigned char are needed because std::tolower is undefined for negative values
// other than EOF.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

constexpr char kLetterNames[26][2] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                      "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr char kDigitNames[10][2] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}  // namespace

Key keyFromName(std::string_view name) {
    if (name.size() == 1) {
        const int c = std::tolower(static_cast<unsigned char>(name[0]));
        // Relies on A..Z being consecutive in Key, as the digits must be below: 'c' gives Key::A +
        // 2, which is Key::C.
        if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
        return Key::Unknown;
    }
    for (const KeyName& k : kWords)
        if (equalsIgnoringCase(name, k.name)) return k.key;
    return Key::Unknown;
}

const char* keyName(Key key) {
    const int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z) return kLetterNames[k - static_cast<int>(Key::A)];
    if (key >= Key::Digit0 && key <= Key::Digit9) return kDigitNames[k - static_cast<int>(Key::Digit0)];
    for (const KeyName& w : kWords)
        if (w.key == key) return w.name;
    // Reached by Key::Unknown and Key::Count, which have no entry.
    return "unknown";
}
