#include "app/common/login_user.h"

CLoginUser* GetLoginUser()
{
    static CLoginUser* const user = new CLoginUser;  // lives until the process ends
    return user;
}
