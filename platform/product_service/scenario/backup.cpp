/*
 * Fills the backup area from the scenario's "backup" member: settings first, then objects with
 * their child ids, then the restore results keyed by object id. Absent members leave the state as
 * it was, and objects are added to those already there. Decoding writes straight into the state,
 * so an exception part way keeps what was read before it.
 */
#include "scenario/seeds.h"

#include "codec/backup_codec.h"
#include "codec/json_io.h"

#include <string>

namespace product_service {

namespace codec = uvo::remoting::codec;

void SeedFromScenario(const Json::Value& scenario, BackupState& state)
{
    const Json::Value* backup = codec::OptionalMember(scenario, "backup");
    if (!backup)
        return;
    codec::RequireObject(*backup, "backup");
    if (const Json::Value* settings = codec::OptionalMember(*backup, "settings"))
        codec::DecodeBackupSettings(*settings, state.settings);
    if (const Json::Value* objects = codec::OptionalMember(*backup, "objects")) {
        for (const Json::Value& item : codec::RequireArray(*objects, "backup objects")) {
            BackupObject object;
            object.info = codec::DecodeBackupItem(item);
            if (const Json::Value* children = codec::OptionalMember(item, "children"))
                for (const Json::Value& child : codec::RequireArray(*children, "backup children"))
                    object.children.push_back(codec::ReadUInt64(child, "backup child id"));
            state.objects.push_back(std::move(object));
        }
    }
    if (const Json::Value* failures = codec::OptionalMember(*backup, "restoreResults")) {
        codec::RequireObject(*failures, "backup restore failures");
        for (const std::string& name : failures->getMemberNames()) {
            std::size_t used = 0;
            std::uint64_t id = 0;
            try {
                // std::stoull would take leading blanks and a sign, turning "-1" into a huge id,
                // so the first character has to be a digit.
                if (!name.empty() && name[0] >= '0' && name[0] <= '9')
                    id = std::stoull(name, &used, 10);
            } catch (const std::exception&) {
                used = 0;
            }
            // "12a" stops at used = 2 of 3 characters and is refused; an empty name or a number
            // too large for the type ends with used = 0.
            if (used == 0 || used != name.size())
                throw codec::CodecError("backup restore failures: " + name + " is not an object id");
            state.restoreResults[id] =
                static_cast<result_t>(codec::ReadUInt32((*failures)[name], "backup restore failure code"));
        }
    }
}

} // namespace product_service
