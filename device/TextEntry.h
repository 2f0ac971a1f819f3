#pragma once
// What the one-line text entry box holds while the player types: the characters the field
// takes, in the Shift_JIS bytes the game keeps, and how many typed characters it left out. Each
// kind of field takes its own characters up to its own length, so what the box shows is what the
// game and the service will take.

#include <string>
#include <string_view>
#include <vector>

namespace device {

// What a field takes; the game asks for an entry box by these input modes.
enum EntryInput {
    ENTRY_TEXT = 1,      // a comment: any character the game can show, up to 254 bytes
    ENTRY_LOGIN_ID = 2,  // a service ID: letters, digits, '_', '-' and '.', up to 15
    ENTRY_PASSWORD = 3,  // printable ASCII except space, '&' and '=', up to 15
};

// The most Shift_JIS bytes a field of that input mode holds.
int entryLimit(int input);
// Whether a field of that input mode takes the character (its Shift_JIS bytes).
bool entryTakes(int input, std::string_view sjisChar);

class TextEntry {
public:
    explicit TextEntry(int input = ENTRY_TEXT);

    // Adds typed UTF-8 text character by character: a character that has no Shift_JIS form, that
    // the field does not take, or that would pass the field's length is left out and counted.
    void type(std::string_view utf8);
    // Removes the last character, as the back-space key does.
    void erase();

    int input() const { return m_iInput; }
    // The typed text as Shift_JIS bytes, never longer than the field's limit.
    std::string text() const;
    // What the box shows: the text, or for a password one "*" per character.
    std::string shown() const;
    int bytes() const { return m_iBytes; }
    int limit() const { return entryLimit(m_iInput); }
    // Typed characters left out since the box opened.
    int leftOut() const { return m_iLeftOut; }

private:
    int m_iInput;
    std::vector<std::string> m_chars;  // each character's Shift_JIS bytes
    int m_iBytes = 0;
    int m_iLeftOut = 0;
};

}  // namespace device
