// Writes the seed corpora of the binary readers into DIR/<target>/: store pairs from the store's own writer,
// font files, PNG and JPEG images and WAV sounds. The text readers' seeds are checked in beside this file.
#include <stddef.h>
#include <stdio.h>

#include <jpeglib.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "engine/Storage/StoreFileFormat.h"
#include "platform/host/GLContext.h"

using namespace Quenby::Storage;
namespace Format = Quenby::Storage::StoreFileFormat;
namespace fs = std::filesystem;

namespace {

// Creates the target's folder as well, so callers need not. An existing seed of that name is
// overwritten.
void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A store pair as the fuzz target takes it: the key list's length in two bytes, the key list, the value list.
std::vector<uint8_t> Pair(const std::vector<std::string>& keys, const std::vector<StoreValue>& values) {
    // The pointers refer into the caller's values, which must stay in place until the list is
    // written.
    std::vector<const StoreValue*> ptrs;
    for (const auto& v : values) ptrs.push_back(&v);
    auto k = Format::WriteStringList(keys);
    auto v = Format::WriteObjectList(ptrs);
    // The length goes low byte first: a key list of 300 bytes starts with 0x2C, 0x01. Two bytes
    // hold at most 65535, so the key list must stay shorter than 64 KiB.
    std::vector<uint8_t> out{uint8_t(k.size()), uint8_t(k.size() >> 8)};
    out.insert(out.end(), k.begin(), k.end());
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

// Low byte first on any machine: 12 becomes 0C 00 00 00. The detour through uint32_t makes
// shifting a negative number well defined; -3 becomes FD FF FF FF.
void Int32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// The fields must follow the order the font reader takes them in. The header is 27 bytes with a
// default character, 25 without, and each glyph adds 46: two for the character, eight integers and
// three floats. Three glyphs with a default make 27 + 138 = 165 bytes.
std::vector<uint8_t> Font(int glyphs, bool defaultCharacter) {
    std::vector<uint8_t> b;
    Int32(b, 0x6C627243);
    Int32(b, 0x746E6F46);
    Int32(b, 0);   // version
    Int32(b, 12);  // line spacing
    Int32(b, 1);   // spacing
    b.push_back(defaultCharacter ? 1 : 0);
    if (defaultCharacter) b.insert(b.end(), {'?', 0});
    Int32(b, glyphs);
    for (int i = 0; i < glyphs; ++i) {
        b.push_back(uint8_t('A' + i));
        b.push_back(0);
        for (int v : {i * 8, 0, 8, 12, 0, 0, 8, 12}) Int32(b, v);
        for (float f : {0.0f, 8.0f, 1.0f}) {
            int32_t bits;
            // The float's bits are copied, not converted, so 1.0f is written as 00 00 80 3F.
            std::memcpy(&bits, &f, 4);
            Int32(b, bits);
        }
    }
    return b;
}

// libjpeg needs the error handler before the compressor is created, and the size and colour space
// before the defaults are set. Its standard handler ends the process on a fatal error, so false
// means only that the file could not be opened.
bool Jpeg(const fs::path& path, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[size_t(x) * 3] = uint8_t(x * 30), row[size_t(x) * 3 + 1] = uint8_t(y * 30), row[size_t(x) * 3 + 2] = 90;
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

// Channels are interleaved, and sf_write_short counts single samples, not frames: 50 stereo frames
// are 100 samples. Values run from -10000 to 9999, and libsndfile converts them to the file's
// format. The folder must exist already.
bool Sound(const fs::path& path, int format, int channels, int frames) {
    SF_INFO info = {};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<short> samples(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = short((i * 997) % 20000 - 10000);
    sf_write_short(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];

    Int64StringQueue scores;
    scores.Enqueue(1200, "board");
    StringSingleQueue achievements;
    achievements.Enqueue("ach.1", 50.0f);
    // Keys and values pair up by position, twelve of each. The long value does not fit in 32 bits,
    // and "text" comes twice, so the list also holds a repeated string.
    Write(dir / "store_pair" / "kinds", Pair({"b", "i", "l", "f", "d", "s", "t", "e", "n", "q1", "q2", "s2"},
                                            {StoreValue(true), StoreValue(int32_t(-3)), StoreValue(int64_t(1) << 40),
                                             StoreValue(1.5f), StoreValue(0.25), StoreValue("text"),
                                             StoreValue(Corbel::Framework::DateTime(2013, 6, 1, 12, 0, 0)),
                                             StoreValue(EnumValue("ZellCore.Cheats.Cheat", 2)), StoreValue::Null(),
                                             StoreValue(scores), StoreValue(achievements), StoreValue("text")}));
    Write(dir / "store_pair" / "empty", Pair({}, {}));
    std::vector<std::string> many;
    std::vector<StoreValue> nulls;
    for (int i = 0; i < 40; ++i) {
        many.push_back("k" + std::to_string(i));
        // Every seventh value is an enum, at 0, 7 and so on to 35, which leaves runs of six nulls
        // between them and one of four at the end.
        nulls.push_back(i % 7 ? StoreValue::Null() : StoreValue(EnumValue("ZellCore.Mode", i)));
    }
    Write(dir / "store_pair" / "nulls", Pair(many, nulls));

    Write(dir / "font_file" / "three", Font(3, true));
    Write(dir / "font_file" / "none", Font(0, false));

    // The image target's first byte picks the file name the decoder sees: 0 ".png", 1 ".jpg".
    std::vector<uint8_t> rgba(4 * 3 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 13);
    fs::create_directories(dir / "image");
    const fs::path png = dir / "image" / "png.tmp", jpg = dir / "image" / "jpg.tmp";
    bool ok = Platform::WritePng(png.string(), 4, 3, rgba, nullptr) && Jpeg(jpg, 5, 4);
    // The encoders write to named files, so each image is read back, given its selector byte and
    // stored without the extension; the temporary file then goes, or it would count as a seed.
    for (auto [from, selector] : {std::pair{png, 0}, std::pair{jpg, 1}}) {
        std::ifstream in(from, std::ios::binary);
        std::vector<uint8_t> bytes{uint8_t(selector)};
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
        Write(fs::path(from).replace_extension(""), bytes);
        fs::remove(from);
    }

    fs::create_directories(dir / "audio_file");
    // The call stands before "&& ok" so that each sound is still written after an earlier failure,
    // while the failure is kept for the exit code.
    ok = Sound(dir / "audio_file" / "mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 200) && ok;
    ok = Sound(dir / "audio_file" / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 50) && ok;
    ok = Sound(dir / "audio_file" / "float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 3, 40) && ok;
    if (!ok) std::fprintf(stderr, "make_fuzz_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
