#pragma once
#include <map>
#include <string>
#include <variant>

// Int, float and text values by key, kept in one JSON file (or in memory only).
//
// A key holds one value of one type, as in the key/value stores of phone platforms: setting a
// key under another type replaces the old value (last set wins), and reading a key under a type
// it does not hold gives the default.
//
// The file is one flat JSON object. Ints are written as JSON integers and floats always with a
// fraction or an exponent, so each value's type survives the round trip.
class PreferenceStore {
public:
    // Memory only: `save` keeps nothing.
    PreferenceStore() = default;
    // Reads `filePath` at once, after removing what interrupted saves left beside it. A missing
    // file is an empty store. A damaged one is reported in one error line, renamed to
    // "<name>.corrupt" (numbered when taken) and the store starts empty. One that cannot be read
    // at all is reported and left in place; the store starts empty and never writes over it.
    explicit PreferenceStore(std::string filePath);

    // A store in memory holding what the text of a preference file holds. On a problem it is
    // empty and `problem` says what is wrong.
    static PreferenceStore fromText(const std::string& text, std::string& problem);
    // What save() writes.
    std::string text() const { return serialise(); }
    bool sameValues(const PreferenceStore& other) const { return _values == other._values; }

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;

    // Keys and texts must be UTF-8 and floats finite, or the file could not hold them; other
    // values are refused with one error line and the store is left as it was.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);

    // Writes the file (atomically) when something changed since it was read or last written.
    // On failure it keeps the values and stays dirty, and logs one error line naming the file
    // unless the failure is the one the last attempt reported.
    bool save();
    bool isDirty() const { return _dirty; }
    const std::string& filePath() const { return _filePath; }

private:
    using Value = std::variant<int, float, std::string>;

    void load();
    static std::string parse(const std::string& text, std::map<std::string, Value>& values);
    void set(const std::string& key, Value value);
    std::string serialise() const;

    std::string _filePath;
    std::map<std::string, Value> _values;
    bool _dirty = false;
    std::string _lastSaveError;
    bool _holdSaves = false;
};
