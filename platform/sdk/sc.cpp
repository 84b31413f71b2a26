// System settings of the stand-in, read from the program's settings.
#include "platform/sdk/sc.h"
#include "platform/sdk/sdk_host.h"

uint8_t SCGetLanguage()
{
    return uint8_t(sdk_settings().language);
}
uint8_t SCGetSoundMode()
{
    return uint8_t(sdk_settings().soundmode);
}
