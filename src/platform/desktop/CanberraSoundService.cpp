/*
 * Plays registered sound files through a libcanberra context that is opened on the first play.
 * create_sound only records readable files under increasing ids. play looks the id up, makes the
 * one attempt to open the context (probing for an output device first) and asks canberra to play
 * the file. tried_open_ makes opening a one-time attempt, so after a failure every later play
 * returns at once; failure_logged_ keeps the log down to one line.
 */
#include "platform/desktop/CanberraSoundService.h"

#include <canberra.h>
#include <unistd.h>

#include <utility>

#include "platform/foundation/Log.h"

namespace qw::platform::desktop {

CanberraSoundService::CanberraSoundService(SoundOutputProbe probe)
    : probe_(std::move(probe))
{
}

CanberraSoundService::~CanberraSoundService()
{
    if (context_)
        ca_context_destroy(context_);
}

bool CanberraSoundService::open()
{
    if (tried_open_)
        return context_ != nullptr;
    tried_open_ = true;
    if (auto missing = probe_.missingOutput()) {
        Log::write("sounds: no sound output device, sounds are silent: " + *missing);
        failure_logged_ = true;
        return false;
    }
    int rc = ca_context_create(&context_);
    if (rc == CA_SUCCESS) {
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Quindleway", CA_PROP_APPLICATION_ID,
            "quindleway", nullptr);
        rc = ca_context_open(context_);
    }
    if (rc != CA_SUCCESS) {
        Log::write(std::string("sounds: no sound server, sounds are silent (") + ca_strerror(rc) + ")");
        failure_logged_ = true;
        // A context that was created but failed to open is destroyed, and the pointer is cleared
        // so that the destructor and later calls see none.
        if (context_)
            ca_context_destroy(context_);
        context_ = nullptr;
        return false;
    }
    return true;
}

SystemSoundService::SoundId CanberraSoundService::create_sound(const std::filesystem::path& file)
{
    if (::access(file.c_str(), R_OK) != 0)
        return invalid_sound;
    // Ids start at 1 and follow the map's size. A file registered twice gets two ids, and an
    // unreadable file gets invalid_sound without taking an id.
    const auto id = static_cast<SoundId>(sounds_.size() + 1);
    sounds_.emplace(id, file);
    return id;
}

void CanberraSoundService::play(SoundId sound)
{
    const auto found = sounds_.find(sound);
    if (found == sounds_.end() || !open())
        return;
    // The sound id is also used as canberra's play id.
    const int rc = ca_context_play(context_, sound, CA_PROP_MEDIA_FILENAME, found->second.c_str(),
        CA_PROP_MEDIA_ROLE, "event", nullptr);
    if (rc != CA_SUCCESS && !failure_logged_) {
        Log::write(std::string("sounds: cannot play ") + found->second.string() + " (" + ca_strerror(rc) + ")");
        failure_logged_ = true;
    }
}

} // namespace qw::platform::desktop
