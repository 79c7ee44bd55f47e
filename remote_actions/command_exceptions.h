/*
 * Gives the kinds of command failure their own types over a shared base that owns the text. A
 * handler for CommandException takes them all, so handlers for single types must come before it.
 */
#pragma once
// What command objects throw. Each carries its message for the user (a translated text);
// what() returns it.

#include <uvo/result.h>

#include <exception>
#include <string>
#include <utility>

namespace qmx::remote_actions {

class CommandException : public std::exception {
public:
    explicit CommandException(std::string message) : m_message(std::move(message)) {}
    // The pointer is valid while the exception object lives.
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// For failures inside the program, such as a command object that could not be created.
class InternalUvoException : public CommandException {
public:
    InternalUvoException(std::string message, result_t code) : CommandException(std::move(message)), m_code(code) {}
    result_t Code() const noexcept { return m_code; }

private:
    result_t m_code;
};

// Used when the service denies access. It is not related to InternalUvoException, so reaching
// Code() takes a separate handler for each.
class ActionInvalidResultException : public CommandException {
public:
    ActionInvalidResultException(std::string message, result_t code) : CommandException(std::move(message)), m_code(code) {}
    result_t Code() const noexcept { return m_code; }

private:
    result_t m_code;
};

// Covers a settings file that is missing or cannot be loaded, an empty request, and settings the
// service rejects.
class InvalidSettingsException : public CommandException {
public:
    using CommandException::CommandException;
};

class SettingsBlockedByPolicyException : public CommandException {
public:
    using CommandException::CommandException;
};

class WunNotAcceptedException : public CommandException {
public:
    using CommandException::CommandException;
};

class InvalidSyntaxException : public CommandException {
public:
    using CommandException::CommandException;
};

class InvalidPathException : public CommandException {
public:
    using CommandException::CommandException;
};

class InvalidTaskIdentifierException : public CommandException {
public:
    using CommandException::CommandException;
};

} // namespace qmx::remote_actions
