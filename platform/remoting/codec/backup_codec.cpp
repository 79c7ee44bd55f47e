/*
 * Turns backup items, lists of their ids and the storage settings into JSON trees and back. The
 * list functions apply the single-item ones to each element, and strings go through the value
 * codec. Decoding reads through the checked helpers of json_io, so a member of the wrong kind or
 * range throws CodecError, and one bad element fails its whole list.
 */
#include "codec/backup_codec.h"

#include "codec/value_codec.h"

#include <limits>

namespace uvo {
namespace remoting {
namespace codec {

namespace {

// Reads at full width and compares before the cast, which would otherwise wrap silently. For
// std::uint8_t, 255 passes while 256 throws instead of becoming 0.
template <class T>
T ReadNarrow(const Json::Value& value, const char* what)
{
    const std::uint64_t n = ReadUInt64(value, what);
    if (n > std::numeric_limits<T>::max())
        throw CodecError(std::string(what) + ": out of range");
    return static_cast<T>(n);
}

} // namespace

Json::Value EncodeBackupItem(const qmx::BackupItemInfo& item)
{
    Json::Value out(Json::objectValue);
    // The cast names the JSON library's own 64-bit type; std::uint64_t can be a different type of
    // the same width, which would make the assignment ambiguous.
    out["id"] = Json::UInt64(item.id);
    out["path"] = EncodeString16(item.path);
    out["dangerLevel"] = item.dangerLevel;
    out["carried32"] = item.carried32;
    out["detectionName"] = EncodeString8(item.detectionName);
    out["carried8"] = item.carried8;
    out["dateAdded"] = Json::Int64(item.dateAdded);
    out["size"] = Json::UInt64(item.size);
    return out;
}

// Every member but the id may be absent, so that a scenario lists only what it needs.
qmx::BackupItemInfo DecodeBackupItem(const Json::Value& value)
{
    RequireObject(value, "backup item");
    qmx::BackupItemInfo item;
    item.id = ReadUInt64(Member(value, "id"), "backup item id");
    if (const Json::Value* path = OptionalMember(value, "path"))
        item.path = DecodeString16(*path, "backup item path");
    // The fallback serves an absent key alone: a member that is present but null or of the wrong
    // kind still throws.
    item.dangerLevel = ReadUInt32(value, "dangerLevel", 0);
    item.carried32 = ReadUInt32(value, "carried32", 0);
    if (const Json::Value* name = OptionalMember(value, "detectionName"))
        item.detectionName = DecodeString8(*name, "backup item detection name");
    if (const Json::Value* carried = OptionalMember(value, "carried8"))
        item.carried8 = ReadNarrow<std::uint8_t>(*carried, "carried8");
    item.dateAdded = ReadInt64(value, "dateAdded", 0);
    item.size = ReadUInt64(value, "size", 0);
    return item;
}

Json::Value EncodeBackupItems(const qmx::BackupItems& items)
{
    Json::Value out(Json::arrayValue);
    for (const qmx::BackupItemInfo& item : items)
        out.append(EncodeBackupItem(item));
    return out;
}

qmx::BackupItems DecodeBackupItems(const Json::Value& value)
{
    qmx::BackupItems items;
    // RequireArray returns a reference to its argument, so the loop walks the caller's tree
    // without copying it.
    for (const Json::Value& item : RequireArray(value, "backup items"))
        items.push_back(DecodeBackupItem(item));
    return items;
}

Json::Value EncodeBackupIds(const types::vector_t<std::uint64_t>& ids)
{
    Json::Value out(Json::arrayValue);
    for (const std::uint64_t id : ids)
        out.append(Json::UInt64(id));
    return out;
}

types::vector_t<std::uint64_t> DecodeBackupIds(const Json::Value& value)
{
    types::vector_t<std::uint64_t> ids;
    // Ids are bare numbers here, not objects; a negative or fractional one is refused.
    for (const Json::Value& id : RequireArray(value, "backup ids"))
        ids.push_back(ReadUInt64(id, "backup id"));
    return ids;
}

Json::Value EncodeBackupSettings(const qmx::settings::BackupSettings& settings)
{
    Json::Value out(Json::objectValue);
    out["storagePeriod"] = settings.storagePeriod;
    out["sizeLimit"] = settings.sizeLimit;
    out["storageFolder"] = EncodeString16(settings.storageFolder);
    return out;
}

void DecodeBackupSettings(const Json::Value& value, qmx::settings::BackupSettings& settings)
{
    RequireObject(value, "backup settings");
    // Decodes into a copy and assigns it at the end, so a throw leaves the caller's settings
    // whole. With a good storagePeriod and a malformed storageFolder, the old period stays in
    // force too.
    qmx::settings::BackupSettings decoded = settings;
    decoded.storagePeriod = ReadUInt32(value, "storagePeriod", decoded.storagePeriod);
    decoded.sizeLimit = ReadUInt32(value, "sizeLimit", decoded.sizeLimit);
    if (const Json::Value* folder = OptionalMember(value, "storageFolder"))
        decoded.storageFolder = DecodeString16(*folder, "backup storage folder");
    settings = std::move(decoded);
}

} // namespace codec
} // namespace remoting
} // namespace uvo
