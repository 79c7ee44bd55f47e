// The failures of the described-object helpers, kept apart so that the holders' header
// does not pull in the exception family.

#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <uvo/rtl/exceptions.h>
#include <uvo/service_locator.h>

namespace uvo {
namespace detail {
namespace {

constexpr const char kAnyptrHelpersFile[] = "uvo/util/rtl_impl/anyptr_helpers";
constexpr std::int32_t kNoProviderLine = 41;
constexpr std::int32_t kNotRegisteredLine = 43;
constexpr std::int32_t kMismatchLine = 75;

template <class I>
I* Lookup(IServiceLocator* locator, result_t& result) noexcept
{
    // A null locator is not dereferenced: it yields eInvalidArgument and a null pointer. The
    // result goes out through the reference, so the caller can still report why the lookup failed.
    void* object = nullptr;
    result = locator ? locator->GetInterface(iid_of<I>(), 0, &object) : errors::eInvalidArgument;
    return UVO_SUCCEEDED(result) ? static_cast<I*>(object) : nullptr;
}

} // namespace

void ThrowSerializableMismatch()
{
    throw InvalidArgumentException(kAnyptrHelpersFile, kMismatchLine,
                                   types::string16_t(u"Containted serializable doesn`t match the requested one"));
}

const SerObjDescriptorRecord* GetStructMetaInfo(IServiceLocator* locator, types::serid_t id)
{
    result_t result = sOk;
    // The source is asked first and may fail quietly. Neither a failed lookup nor an unknown id
    // throws here; both fall through to the provider below.
    if (intrusive_ptr<IStructMetaInfoSource> source{Lookup<IStructMetaInfoSource>(locator, result), false}) {
        const SerObjDescriptorRecord* descriptor = nullptr;
        if (UVO_SUCCEEDED(source->GetStructDescriptor(id, &descriptor)))
            return descriptor;
    }
    // This lookup overwrites result, so the exception below carries the provider's error and not
    // the one from the source. With a null locator that is eInvalidArgument.
    intrusive_ptr<IStructMetaInfoProvider> provider{Lookup<IStructMetaInfoProvider>(locator, result), false};
    if (!provider)
        throw InvalidResultException(kAnyptrHelpersFile, kNoProviderLine, types::string16_t(u"No meta info provider"),
                                     result);
    const SerObjDescriptorRecord* descriptor = nullptr;
    // The provider is the last resort, so its failure is final and its own code is passed on in
    // the exception.
    result = provider->GetStructDescriptor(id, &descriptor);
    if (UVO_FAILED(result))
        throw InvalidResultException(kAnyptrHelpersFile, kNotRegisteredLine,
                                     types::string16_t(u"This structure is not registered at meta info provider"),
                                     result);
    return descriptor;
}

} // namespace detail
} // namespace uvo
