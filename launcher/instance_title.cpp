/*
 * Composes the instance title from the effective user's name, or from a '#'-marked numeric user id
 * when the name lookup fails; snprintf cuts either one to its buffer.
 */
#include "launcher/instance_title.h"

#include <cstdio>

#include "platform/user_account.h"

namespace corvane {

void buildInstanceTitle(char* title, std::size_t capacity) {
    char userName[512];
    if (!platform::effectiveUserName(userName, sizeof userName)) {
        char userId[64];
        platform::effectiveUserId(userId, sizeof userId);
        std::snprintf(userName, sizeof userName, "#%s", userId);
    }
    std::snprintf(title, capacity, "CorvaneApp:%s", userName);
}

}  // namespace corvane
