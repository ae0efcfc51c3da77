// Registration of the host bridge's components.
#include "host/register.h"

#include "host/recive_android_msg_util.h"
#include "host/send_msg_android_util.h"

void registerHostClasses() {
    ir::registerClass<host::SendMsgAndroidUtil>();
    ir::registerClass<host::ReciveAndroidMsgUtil>();
}
