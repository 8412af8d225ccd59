/*
 * Declares the builder face for a design's meter-information table and the function that makes
 * one.
 */
#pragma once
// The meter-information table of a design.

#include <cstdint>

#include "framework/rc_object.h"

struct IQexConfiguration;
struct IMeterInfoBuilder : IUnknown {};

bool CreateMeterInfoBuilder(IQexConfiguration* config, IUnknown* headerSource, int32_t count,
                            const int32_t* moduleIds, Ref<IMeterInfoBuilder>* out);
