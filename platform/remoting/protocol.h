#pragma once
// The messages of the remoting, each one JSON object in one frame:
//   call   {"k":"call","id":N,"if":IID,"op":"Name","a":{arguments}}
//   reply  {"k":"reply","id":N,"r":RESULT,"o":{outputs}}
//   event  {"k":"event","s":SUBSCRIPTION,"e":{event}}       (service to client only)
//   error  {"k":"error","r":RESULT,"m":"text"}               (then the sender closes)
// A call's id is chosen by the client and unique among its calls in flight; replies may
// come in any order. Subscribing is a call of IEventSubscriber whose arguments carry the
// subscription number that later events name.

#include <service_contract/operations.h>

namespace uvo {
namespace remoting {
namespace protocol {

constexpr char kKind[] = "k";
constexpr char kCall[] = "call";
constexpr char kReply[] = "reply";
constexpr char kEvent[] = "event";
constexpr char kError[] = "error";

constexpr char kId[] = "id";
constexpr char kInterface[] = "if";
constexpr char kOperation[] = "op";
constexpr char kArguments[] = "a";
constexpr char kResult[] = "r";
constexpr char kOutputs[] = "o";
constexpr char kSubscription[] = "s";
constexpr char kEventBody[] = "e";
constexpr char kMessage[] = "m";

// The subscription calls, which the channel makes itself, and their arguments.
constexpr const char* kSubscribe = service_contract::EventSubscriberOperations::kSubscribe;
constexpr const char* kUnsubscribe = service_contract::EventSubscriberOperations::kUnsubscribe;
constexpr char kReceiverName[] = "name";
constexpr char kFilter[] = "filter";
constexpr char kDetails[] = "details";

} // namespace protocol
} // namespace remoting
} // namespace uvo
