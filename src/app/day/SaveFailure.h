#pragma once

#include <exception>
#include <string>

namespace qw::app {

// Why a save (or a read) that the person asked for did not happen, in plain words for the
// screen: "the disk is full", "the database is in use by another program", "the database
// file is damaged", ... `failure` is the
// error the save raised, or nullptr when it answered false (the database adapter's last
// error then tells why).
std::string saveFailureReason(const std::exception* failure = nullptr);

} // namespace qw::app
