// Errors of the class library and the message texts they carry.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

// Base of every error the program reports; the text is what the error box shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EStringListError : public Exception {
    using Exception::Exception;
};
class EOutOfResources : public Exception {
    using Exception::Exception;
};
class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};

// Message texts, formatted with Format().
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SInsertLineError = "Unable to insert a line";
inline constexpr const char* SFOpenError = "Cannot open file %s";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SMemoryStreamError = "Out of memory while expanding memory stream";

// printf-style formatting into a std::string (arguments: int, long long, const char*).
template <typename... Args> std::string Format(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}
