// Registration of the host bridge's components.
#include "host/register.h"

#include "host/send_msg_android_util.h"

void registerHostClasses() {
    ir::registerClass<SendMsgAndroidUtil>();
}
