#include "texts/Charset.h"

#include <iconv.h>

#include <cerrno>

namespace texts {

namespace {

// How many bytes the conversion skips at a character it cannot take: the character's whole
// UTF-8 form when its bytes are there, else the one byte.
using SkipRule = size_t (*)(const unsigned char* in, size_t left);

size_t skipUtf8(const unsigned char* in, size_t left) {
    // A lead byte and the continuation bytes after it, never past the character's length, so
    // a broken sequence costs no valid character that follows it.
    size_t n = 1;
    const size_t most = static_cast<size_t>(utf8Length(in[0]));
    while (n < most && n < left && (in[n] & 0xC0) == 0x80)
        n++;
    return n;
}

size_t skipShiftJis(const unsigned char* in, size_t left) {
    const unsigned char b = in[0];
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return lead && left >= 2 ? 2 : 1;
}

// Converts the whole of `text`, whatever iconv reports: EILSEQ skips the character at hand,
// EINVAL (a character cut short by the end of the text) drops that tail, E2BIG makes room.
// Never steps past the input, which iconv has already moved on by what it took.
std::string convert(std::string_view text, const char* to, const char* from, SkipRule skip,
                    int* leftOut) {
    std::string out;
    if (leftOut) *leftOut = 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without the conversion nothing of the text can be taken.
        if (leftOut) *leftOut = text.empty() ? 0 : 1;
        return out;
    }
    out.resize(text.size() * 3 + 4);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t done = 0;  // bytes of `out` written
    int skipped = 0;
    while (inLeft > 0) {
        char* o = out.data() + done;
        size_t outLeft = out.size() - done;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        done = out.size() - outLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EILSEQ) {
            const size_t n = skip(reinterpret_cast<const unsigned char*>(in), inLeft);
            in += n;
            inLeft -= n;
            skipped++;
        } else {
            // EINVAL, or anything else: what is left is no whole character.
            skipped++;
            break;
        }
    }
    iconv_close(cd);
    out.resize(done);
    if (leftOut) *leftOut = skipped;
    return out;
}

}  // namespace

int utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

std::string utf8ToShiftJis(std::string_view utf8, int* leftOut) {
    return convert(utf8, "CP932", "UTF-8", skipUtf8, leftOut);
}

std::string shiftJisToUtf8(std::string_view sjis) {
    return convert(sjis, "UTF-8", "CP932", skipShiftJis, nullptr);
}

}  // namespace texts
