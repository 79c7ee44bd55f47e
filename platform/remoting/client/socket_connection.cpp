/*
 * Connects a client to the service: a factory opens a channel from the caller's settings and wraps
 * it in a connection, the connection hands out service locators, and a locator turns interface ids
 * into proxies. The connection and its locators share one channel through a ChannelHandle. Objects
 * are returned through out pointers with a reference added for the caller.
 */
#include "remoting.h"

#include "bindings/binding.h"
#include "client/client_channel.h"
#include "wire/socket_io.h"

#include <uvo/remoting/connection_settings.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>

#include <atomic>
#include <new>

namespace uvo {
namespace remoting {

namespace {

class RemoteLocator final : public SimpleObjectBase<NoServiceStrategy, IServiceLocator> {
public:
    explicit RemoteLocator(ChannelHandle channel) : m_channel(std::move(channel)) {}

    result_t GetInterface(iid_t iid, std::uint32_t, void** object) override
    {
        if (!object)
            return errors::eInvalidArgument;
        // Checked before the ids, so on a broken connection even a request for the locator itself
        // fails.
        if (m_channel->channel().IsBroken())
            return wire::ConnectionBrokenResult();
        // The locator answers for its own two ids without a proxy; other ids go to CreateProxy,
        // which refuses those the remoting does not carry.
        if (iid == IServiceLocator::iid || iid == IObject::iid) {
            AddRef();
            *object = static_cast<IServiceLocator*>(this);
            return sOk;
        }
        return CreateProxy(iid, m_channel, object);
    }

private:
    // Its own share of the handle, so a locator can outlive the connection object that made it.
    ChannelHandle m_channel;
};

class SocketConnection final : public SimpleObjectBase<NoServiceStrategy, IRemoteConnection> {
public:
    explicit SocketConnection(ChannelHandle channel) : m_channel(std::move(channel)) {}

    result_t Reserved3() override { return errors::eNotImplemented; }
    result_t Reserved5() override { return errors::eNotImplemented; }
    result_t Reserved6() override { return errors::eNotImplemented; }

    result_t GetServiceLocator(IServiceLocator** locator) override
    {
        if (!locator)
            return errors::eInvalidArgument;
        if (m_channel->channel().IsBroken())
            return wire::ConnectionBrokenResult();
        // A new locator for each call; the reference added below belongs to the caller.
        auto* created = new (std::nothrow) RemoteLocator(m_channel);
        if (!created)
            return errors::eOutOfMemory;
        created->AddRef();
        *locator = created;
        return sOk;
    }

    result_t Close() override
    {
        // Acts on the shared channel, not on this object's handle, so locators handed out earlier
        // are cut off as well.
        m_channel->channel().Shutdown();
        return sOk;
    }

private:
    ChannelHandle m_channel;
};

class SocketConnectionFactory final : public SimpleObjectBase<NoServiceStrategy, IRemoteConnectionFactory> {
public:
    explicit SocketConnectionFactory(ITracer* tracer) : m_tracer(tracer) {}

    result_t CreateRemoteRpc(const anyptr_t& settings, IRemoteConnection** connection) override
    {
        if (!connection)
            return errors::eInvalidArgument;
        // Settings holding another type give null here and are refused as an invalid argument.
        const auto* record = settings.as<ConnectionSettings>();
        if (!record)
            return errors::eInvalidArgument;
        try {
            ClientChannel::Options options;
            options.address.assign(record->address.data(), record->address.size());
            options.callTimeoutMs = record->callTimeoutMs.value_or(wire::kDefaultCallTimeoutMs);
            options.maxMessageSize = record->maxMessageSize.value_or(wire::kDefaultMaxMessageSize);
            // An absent setting has taken its default by now, so a zero here was usually asked for
            // explicitly; it is refused and does not mean "no limit".
            if (options.callTimeoutMs == 0 || options.maxMessageSize == 0)
                return errors::eInvalidArgument;
            options.tracer = m_tracer.get();
            std::shared_ptr<ClientChannel> channel;
            const result_t result = ClientChannel::Open(options, channel);
            if (UVO_FAILED(result)) {
                UVO_TRACE(m_tracer, trace_level::error)
                    << "remoting: cannot connect to " << options.address << ": " << detail::format_result(result);
                return result;
            }
            ChannelHandle handle;
            // The channel is already open but no lease holds it yet. If the lease cannot be
            // allocated, the channel is shut down by hand and the exception goes on to the outer
            // handler, which returns eOutOfMemory.
            try {
                handle = std::make_shared<ChannelLease>(channel);
            } catch (...) {
                channel->Shutdown();
                throw;
            }
            auto* created = new SocketConnection(std::move(handle));
            created->AddRef();
            *connection = created;
            return sOk;
        } catch (const std::bad_alloc&) {
            return errors::eOutOfMemory;
        }
    }

private:
    objptr_t<ITracer> m_tracer;
};

} // namespace

result_t CreateSocketConnectionFactory(ITracer* tracer, IRemoteConnectionFactory** factory)
{
    if (!factory)
        return errors::eInvalidArgument;
    auto* created = new (std::nothrow) SocketConnectionFactory(tracer);
    if (!created)
        return errors::eOutOfMemory;
    created->AddRef();
    *factory = created;
    return sOk;
}

} // namespace remoting
} // namespace uvo
