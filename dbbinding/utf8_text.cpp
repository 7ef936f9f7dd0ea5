/*
 * Converts by hand between UTF-16 and the UTF-8 forms of Utf8Form, one code unit or lead byte at a
 * time. Encoding joins a valid surrogate pair into one four-byte sequence unless the form is
 * JavaModified, and writes a lone surrogate through appendCodePoint as three bytes. Decoding
 * checks each lead byte against its allowed range and its continuation bytes, and it refuses
 * overlong and out-of-range sequences. A refused byte becomes U+FFFD and decoding moves one byte
 * on, so it always advances.
 */
#include "dbbinding/utf8_text.h"

namespace corvane {
namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void appendCodePoint(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // For example, U+00E9 gives 0xC0|0x03 = C3 and 0x80|0x29 = A9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        // For U+1F600, subtracting 0x10000 leaves 0xF600, which gives 0xD800+0x3D = D83D and
        // 0xDC00+0x200 = DE00.
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

}  // namespace

std::string utf16ToUtf8(const char16_t* text, std::size_t length, Utf8Form form) {
    std::string out;
    // This is only a lower bound: each unit takes one to three bytes, and a joined pair takes
    // four.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        // Under Standard, a zero unit falls through to appendCodePoint and becomes a zero byte.
        if (unit == 0 && form != Utf8Form::Standard) {
            out += "\xC0\x80";
        } else if (form != Utf8Form::JavaModified && isHighSurrogate(unit) && i + 1 < length &&
                   isLowSurrogate(text[i + 1])) {
            const char32_t low = text[++i];
            // For example, D83D DE00 gives ((0x3D)<<10) + 0x200 + 0x10000 = 0x1F600.
            appendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            appendCodePoint(out, unit);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(const char* bytes, std::size_t length) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::u16string out;
    out.reserve(length);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = in[i];
        const std::size_t left = length - i;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            i += 1;
        } else if (lead == 0xC0 && left >= 2 && in[i + 1] == 0x80) {
            // U+0000 as the VM's modified UTF-8 writes it.
            out += u'\0';
            i += 2;
        } else if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(in[i + 1])) {
            out += static_cast<char16_t>(((lead & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && isContinuation(in[i + 1]) &&
                   isContinuation(in[i + 2]) && (lead != 0xE0 || in[i + 1] >= 0xA0)) {
            // Surrogates are accepted here: a pair of them is how modified UTF-8 wrote
            // a character outside the Basic Multilingual Plane.
            out +=
                static_cast<char16_t>(((lead & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F));
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && isContinuation(in[i + 1]) &&
                   isContinuation(in[i + 2]) && isContinuation(in[i + 3]) &&
                   (lead != 0xF0 || in[i + 1] >= 0x90) && (lead != 0xF4 || in[i + 1] < 0x90)) {
            // With its lead and second-byte limits, a four-byte sequence always decodes above
            // U+FFFF, so appendUtf16 splits it into a surrogate pair.
            appendUtf16(out, (static_cast<char32_t>(lead & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) |
                                 ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F));
            i += 4;
        } else {
            // Only the lead byte is replaced and skipped, so a continuation byte after it becomes
            // its own U+FFFD. For example, E2 82 at the end of the input gives two U+FFFD.
            out += kReplacementCharacter;
            i += 1;
        }
    }
    return out;
}

}  // namespace corvane
