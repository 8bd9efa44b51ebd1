/*
 * Writes each message after the current time and Separator, one line per call.
 */
#include "engine/Utilities/Logger.h"

#include <fstream>

#include "framework/core/DateTime.h"
#include "framework/core/Exceptions.h"
#include "platform/foundation/RegularFile.h"

namespace Quenby::Utilities {

void Logger::Log(const std::string& message) {
    // Append mode keeps earlier lines and creates a missing file, though not a missing folder.
    std::ofstream out(path_, std::ios::app);
    if (!out) throw Corbel::Framework::IOException("cannot open log " + ::Platform::RegularFile::Quoted(path_));
    out << Corbel::Framework::DateTime::Now().ToString() << Separator << message << '\n';
}

}  // namespace Quenby::Utilities
