/* Ids of the program's resources, shared by the resource script and the code. */
#ifndef CORVANE_RESOURCE_IDS_H
#define CORVANE_RESOURCE_IDS_H

#define CORVANE_APP_ICON 1
#define CORVANE_SPLASH_BITMAP 1001

#endif
