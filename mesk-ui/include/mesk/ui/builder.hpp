#pragma once
// Fluent setters that work on temporaries (moving) and on named values.

#define MESK_UI_SETTER(Type, name, ArgType, field)        \
    Type& name(ArgType value) & {                         \
        field = std::move(value);                         \
        return *this;                                     \
    }                                                     \
    Type&& name(ArgType value) && {                       \
        field = std::move(value);                         \
        return std::move(*this);                          \
    }
