#pragma once
// The version that the program's version resource states (its fixed part's file version), as
// "1.2.3.4".

#include <string>

#include "app/Resource.h"
#include "platform/Resources.h"

inline std::string ResourceVersion()
{
    const VersionInfo& v = KestaResources().versions.front();
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += (i ? "." : "") + std::to_string(v.fileVersion[i]);
    return text;
}
