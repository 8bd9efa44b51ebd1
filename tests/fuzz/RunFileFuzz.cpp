// The recorded-run character's run file: read, or refused with a FormatException; what is read writes
// and reads back to the same number of samples.
#include "framework/core/Exceptions.h"
#include "game/Characters/RunFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ZellCore::Characters::RunFile;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const RunFile file = RunFile::Read(text, "run.xml");
        const RunFile back = RunFile::Read(RunFile::Write(file.Best, file.Name, file.Number, file.Samples), "again.xml");
        if (back.Samples.size() != file.Samples.size()) __builtin_trap();
    } catch (const Corbel::Framework::FormatException&) {
    }
    return 0;
}
