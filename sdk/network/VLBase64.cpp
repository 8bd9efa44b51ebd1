/*
 * Encodes bytes to Base64 in CR LF lines and decodes them back, in one pass each, into buffers the
 * caller owns. The length functions give the capacity that the matching coder demands before it
 * writes.
 */
#include "sdk/network/VLBase64.h"

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of four, so a break falls only between whole groups.
constexpr size_t LineCharacters = 72;
constexpr size_t LineLength = LineCharacters + 2;

// The six-bit value of an alphabet character (NUL counts as 0), or -1 for one that is skipped.
int SixBits(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '\0') return 0;
    return -1;
}

}  // namespace

// For 100 bytes, 34 groups make 136 characters: one full line of 74 with its break, plus 64, gives
// 138. A last line that is exactly full gets its break too, so 54 bytes need 74.
size_t VLBase64EncodedLength(size_t n) {
    size_t m = 4 * ((n + 2) / 3);
    return (m / LineCharacters) * LineLength + m % LineCharacters;
}

// An upper bound that counts each started group as three bytes: 5 characters ask for room for 6.
size_t VLBase64DecodedLength(size_t n) { return 3 * ((n + 3) / 4); }

bool VLBase64Encode(const uint8_t* input, size_t n, char* output, size_t* outputLength) {
    if (!outputLength) return false;
    const size_t needed = VLBase64EncodedLength(n);
    if (*outputLength < needed || (n > 0 && (!input || !output))) return false;
    *outputLength = needed;
    size_t at = 0;
    auto lineBreak = [&] {
        // The position includes earlier breaks, hence the remainder by 74: breaks go in at 72, 146
        // and so on.
        if (at % LineLength == LineCharacters) {
            output[at++] = '\r';
            output[at++] = '\n';
        }
    };
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = uint32_t(input[i]) << 16 | uint32_t(input[i + 1]) << 8 | input[i + 2];
        output[at++] = Alphabet[v >> 18 & 63];
        output[at++] = Alphabet[v >> 12 & 63];
        output[at++] = Alphabet[v >> 6 & 63];
        output[at++] = Alphabet[v & 63];
        lineBreak();
    }
    if (i < n) {
        // One or two bytes are left, and the absent ones count as zero bits: the single byte M
        // becomes TQ==, and Ma becomes TWE=.
        uint32_t v = uint32_t(input[i]) << 16 | (i + 1 < n ? uint32_t(input[i + 1]) << 8 : 0);
        output[at++] = Alphabet[v >> 18 & 63];
        output[at++] = Alphabet[v >> 12 & 63];
        output[at++] = i + 1 < n ? Alphabet[v >> 6 & 63] : '=';
        output[at++] = '=';
        lineBreak();
    }
    return true;
}

bool VLBase64Decode(const char* input, size_t n, uint8_t* output, size_t* outputLength) {
    if (!outputLength) return false;
    if (*outputLength < VLBase64DecodedLength(n) || (n > 0 && (!input || !output))) return false;
    uint32_t bits = 0;
    int held = 0;
    size_t written = 0;
    for (size_t i = 0; i < n && input[i] != '='; ++i) {
        int v = SixBits(input[i]);
        if (v < 0) continue;
        // No more than 12 bits are waiting at this point, so the mask drops only bits already
        // written out. Fewer than 8 left at the end are discarded: TQ carries 12 bits and yields
        // one byte.
        bits = (bits << 6 | uint32_t(v)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            output[written++] = uint8_t(bits >> held);
        }
    }
    *outputLength = written;
    return true;
}
