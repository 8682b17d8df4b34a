// The one exception type of the DOM layer. It stands in for the COM error that a
// failed DOM call raised: a code and a message. Callers catch it at a library boundary.
#pragma once

#include <exception>
#include <string>

namespace xml {

enum class DomErrorCode {
    NullNode = 1,         // an operation on a null handle, or a null argument
    InvalidName,          // not an XML name (element, attribute, entity, target)
    HierarchyRequest,     // the node may not go there (own ancestor, second root, ...)
    NotFound,             // the reference or old node is not a child of this node
    WrongType,            // the operation does not apply to this kind of node
    BadPattern,           // a selection pattern that does not parse
    NotNodeSet,           // a selection whose result is not a set of nodes
    Io,                   // a file could not be written
    Encoding,             // text that the target encoding cannot hold where no reference may stand
};

class DomError : public std::exception {
public:
    DomError(DomErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}
    DomErrorCode code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    DomErrorCode code_;
    std::string message_;
};

}  // namespace xml
