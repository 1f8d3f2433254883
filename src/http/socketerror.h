#pragma once

#include <stdexcept>
#include <string>

// Failures of the HTTP component that come from the connection itself.
class ESocketError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A request ended by abort(); the message names the stage it was in.
class EAbortError : public ESocketError
{
public:
    using ESocketError::ESocketError;
};

// A number in the URL (the port) that is not a whole number.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
