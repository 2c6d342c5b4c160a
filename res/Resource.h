/*
 * Numbers that name the program's resources.
 */
#pragma once
#define IDI_SORVELLA 129
#define IDR_LAUNCH_ICON 201
