/*
 * Connects to a service through a connection factory and hands out the service locator obtained
 * over that connection. The constructor fetches the tracer and the factory, Initialize stores an
 * address and connects, and Connect can be repeated to replace the connection. Connect builds the
 * new pair in local variables and swaps it in once both parts are there, so m_connection and
 * m_remoteSl change together.
 */
#include <remote/remote_client_initializer.h>

#include <uvo/remoting/anyptr.h>
#include <uvo/rtl/check.h>

#include <utility>

namespace qmx {
namespace remote {

namespace {

constexpr char kSourceFile[] = "remote/remote_client_initializer";
// These numbers are reported with kSourceFile as the place of a failure; being constants, they do
// not follow edits to the code.
constexpr int kTracerLine = 18;
constexpr int kFactoryLine = 20;
constexpr int kCreateRpcLine = 52;
constexpr int kRemoteLocatorLine = 61;

constexpr char kDestructorSignature[] = "qmx::remote::UvoRemoteClientInitializer::~UvoRemoteClientInitializer()";
constexpr char kInitializeSignature[] = "result_t qmx::remote::UvoRemoteClientInitializer::Initialize(const string8_t&)";
constexpr char kConnectSignature[] = "result_t qmx::remote::UvoRemoteClientInitializer::Connect()";

} // namespace

namespace utils = uvo::utils;

UvoRemoteClientInitializer::UvoRemoteClientInitializer(uvo::IServiceLocator* localSl)
{
    uvo::ITracer* tracer = nullptr;
    UVO_THROW_IF_FAILED_AT(kSourceFile, kTracerLine, uvo::GetInterface(localSl, &tracer)) << "Cannot get tracer";
    m_tracer.reset(tracer, false);
    UVO_THROW_IF_FAILED_AT(kSourceFile, kFactoryLine, uvo::GetInterface(localSl, m_factory.Ref()))
        << "Cannot create connection factory";
}

// The delegated constructor has finished when the address is copied, so if the copy throws, the
// destructor runs and finds no connection.
UvoRemoteClientInitializer::UvoRemoteClientInitializer(uvo::IServiceLocator* localSl, const uvo::string8_t& address)
    : UvoRemoteClientInitializer(localSl)
{
    m_settings.address = address;
}

UvoRemoteClientInitializer::~UvoRemoteClientInitializer()
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail) << kDestructorSignature;
    // Null unless a Connect has succeeded.
    if (m_connection)
        m_connection->Close();
}

result_t UvoRemoteClientInitializer::Initialize(const uvo::string8_t& address)
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail) << kInitializeSignature;
    // Stored before connecting: after a failure the old connection stays, but the next Connect
    // uses the new address.
    m_settings.address = address;
    return Connect();
}

result_t UvoRemoteClientInitializer::Connect()
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail) << kConnectSignature;

    result_t result = uvo::sOk;
    uvo::objptr_t<uvo::IRemoteConnection> connection;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kCreateRpcLine, m_tracer,
                           m_factory->CreateRemoteRpc( utils::MakeAnyptr<uvo::remoting::ConnectionSettings>(m_settings), connection.Ref()))
        << "Cannot create remote rpc";
    if (UVO_FAILED(result))
        return result;
    // A factory that answers success without a connection is a failure like any other.
    if (!connection)
        return uvo::errors::eUnexpected;

    uvo::objptr_t<uvo::IServiceLocator> remoteSl;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kRemoteLocatorLine, m_tracer, connection->GetServiceLocator(remoteSl.Ref()))
        << "Cannot get remote service locator";
    if (UVO_FAILED(result) || !remoteSl) {
        // The locator is let go before the connection it came from is closed; the old pair is
        // untouched.
        remoteSl.reset();
        connection->Close();
        return UVO_FAILED(result) ? result : uvo::errors::eUnexpected;
    }

    // From here the locals hold the old pair, released in the same order: locator, then
    // connection. On a first Connect both are null.
    std::swap(m_connection, connection);
    std::swap(m_remoteSl, remoteSl);
    remoteSl.reset();
    if (connection)
        connection->Close();
    return uvo::sOk;
}

uvo::objptr_t<uvo::IServiceLocator> UvoRemoteClientInitializer::GetRemoteServiceLocator()
{
    // Fetches into a local and leaves m_remoteSl as it was.
    uvo::objptr_t<uvo::IServiceLocator> remoteSl;
    if (!m_connection)
        return remoteSl;
    if (UVO_FAILED(m_connection->GetServiceLocator(remoteSl.Ref()))) {
        UVO_TRACE(m_tracer, uvo::trace_level::error) << "Cannot get remote service locator";
    }
    return remoteSl;
}

} // namespace remote
} // namespace qmx
