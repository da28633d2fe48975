/*
 * Holds the one settings record, zero and false until it is filled.
 */
#include "common/start_settings_record.h"

StartSettingsRecord StartSettings;
