#pragma once
// The host's meta information provider, serializer and JSON storage factory.

#include <uvo/serialization/serializer.h>

namespace uvo::host {

// A provider that knows the product's settings structures; more can be registered.
class MetaInfoProvider;
MetaInfoProvider* CreateMetaInfoProvider();
IMetaInfoProvider* AsInterface(MetaInfoProvider* provider) noexcept;
void RegisterStruct(MetaInfoProvider* provider, const SerObjDescriptorRecord* record);

// Reaches structure records through `provider` (held).
ISerializer* CreateSerializer(IMetaInfoProvider* provider);

IJsonStorageFactory* CreateJsonStorageFactory();

} // namespace uvo::host
