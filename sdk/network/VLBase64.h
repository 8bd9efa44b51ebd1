#pragma once
// Base64 over byte buffers as the SDK's HTTP layer writes it: the standard alphabet and padding, in lines of 72
// characters each ended by CR LF. Decoding skips white space and any other character outside the alphabet, and
// stops at the first "=". Both check the caller's output capacity before writing anything.
#include <cstddef>
#include <cstdint>

// Characters written for n input bytes, line breaks included.
size_t VLBase64EncodedLength(size_t inputLength);
// The output capacity decoding n characters needs.
size_t VLBase64DecodedLength(size_t inputLength);
// outputLength: the capacity in, the characters written out. False (nothing written) when the capacity is short.
bool VLBase64Encode(const uint8_t* input, size_t inputLength, char* output, size_t* outputLength);
// outputLength: the capacity in, the bytes written out. False when the capacity is short.
bool VLBase64Decode(const char* input, size_t inputLength, uint8_t* output, size_t* outputLength);
