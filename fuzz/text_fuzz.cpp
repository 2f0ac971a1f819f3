// Types arbitrary bytes into every kind of entry field, as a keyboard or an input method might
// hand them over: whatever arrives, the conversion reads no byte past the text, a field never
// holds more than its limit, and what it holds is Shift_JIS that converts back and forth.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/TextEntry.h"
#include "texts/Charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int input : {device::ENTRY_TEXT, device::ENTRY_LOGIN_ID, device::ENTRY_PASSWORD}) {
        device::TextEntry e(input);
        // Half at once, then the rest a byte at a time with a back-space between.
        e.type(bytes.substr(0, size / 2));
        for (size_t i = size / 2; i < size; i++) {
            e.type(bytes.substr(i, 1));
            if (data[i] == 0x08) e.erase();
        }
        const std::string text = e.text();
        if (e.bytes() > e.limit() || static_cast<int>(text.size()) != e.bytes() ||
            texts::utf8ToShiftJis(texts::shiftJisToUtf8(text)) != text) {
            std::fprintf(stderr, "text_fuzz: field %d holds %d bytes of %d\n", input, e.bytes(),
                         e.limit());
            std::abort();
        }
    }
    int leftOut = 0;
    texts::utf8ToShiftJis(bytes, &leftOut);
    texts::shiftJisToUtf8(bytes);
    return 0;
}
