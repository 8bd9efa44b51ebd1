/*
 * Forms one tree under Exception, itself a std::runtime_error, so a handler can catch a single
 * kind, a whole branch or std::exception. Constructors build the message and pass it up to be read
 * through what(). The argument and disposed-object kinds also keep the name concerned in a public
 * field. Catch derived kinds before their bases: ObjectDisposedException is an
 * InvalidOperationException, and the null, range and duplicate-key errors are ArgumentExceptions.
 */
#pragma once
// The error kinds of the whole system. Every layer throws these; tests assert the kind.
#include <stdexcept>
#include <string>

namespace Corbel::Framework {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class ArgumentException : public Exception {
public:
    // The base is built before ParamName, so the name is read for the message before it is moved
    // from. Message Bad size with name width becomes Bad size (parameter 'width'); an empty name
    // leaves the message alone.
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : Exception(paramName.empty() ? message : message + " (parameter '" + paramName + "')"),
          ParamName(std::move(paramName)) {}
    std::string ParamName;
};

class ArgumentNullException : public ArgumentException {
public:
    // The parameter name comes first here, the reverse of ArgumentException, so a single string is
    // taken as the name: assetName gives Value cannot be null. (parameter 'assetName').
    explicit ArgumentNullException(const std::string& paramName, const std::string& message = "Value cannot be null.")
        : ArgumentException(message, paramName) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    // Takes the name first, as ArgumentNullException does.
    explicit ArgumentOutOfRangeException(const std::string& paramName,
                                         const std::string& message = "Specified argument was out of the range of valid values.")
        : ArgumentException(message, paramName) {}
};

// An item with the same key has already been added.
class DuplicateKeyException : public ArgumentException {
public:
    // Passes no parameter name, so ParamName stays empty.
    explicit DuplicateKeyException(const std::string& message = "An item with the same key has already been added.")
        : ArgumentException(message) {}
};

// Not an ArgumentException, so a handler for argument errors does not catch it.
class IndexOutOfRangeException : public Exception {
public:
    explicit IndexOutOfRangeException(const std::string& message = "Index was outside the bounds of the array.")
        : Exception(message) {}
};

class InvalidOperationException : public Exception {
public:
    explicit InvalidOperationException(const std::string& message) : Exception(message) {}
};

class ObjectDisposedException : public InvalidOperationException {
public:
    // The name ContentManager gives Cannot access a disposed object: ContentManager.
    explicit ObjectDisposedException(const std::string& objectName)
        : InvalidOperationException("Cannot access a disposed object: " + objectName), ObjectName(objectName) {}
    std::string ObjectName;
};

class NotSupportedException : public Exception {
public:
    explicit NotSupportedException(const std::string& message = "Specified method is not supported.") : Exception(message) {}
};

class NotImplementedException : public Exception {
public:
    explicit NotImplementedException(const std::string& message = "The method or operation is not implemented.")
        : Exception(message) {}
};

class InvalidCastException : public Exception {
public:
    explicit InvalidCastException(const std::string& message = "Specified cast is not valid.") : Exception(message) {}
};

class KeyNotFoundException : public Exception {
public:
    explicit KeyNotFoundException(const std::string& message = "The given key was not present in the dictionary.")
        : Exception(message) {}
};

class OverflowException : public Exception {
public:
    explicit OverflowException(const std::string& message = "Arithmetic operation resulted in an overflow.")
        : Exception(message) {}
};

class FormatException : public Exception {
public:
    // Has no default text, so the thrower must supply the message.
    explicit FormatException(const std::string& message) : Exception(message) {}
};

// A file could not be read or written. The message names the file and the system's reason.
class IOException : public Exception {
public:
    explicit IOException(const std::string& message) : Exception(message) {}
};

namespace Content {
// A missing or malformed asset. The message names the asset.
class ContentLoadException : public Exception {
public:
    explicit ContentLoadException(const std::string& message) : Exception(message) {}
};
}  // namespace Content

}  // namespace Corbel::Framework
