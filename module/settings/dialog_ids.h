// Identifiers shared by the dialog template and the dialog procedure.
#pragma once

#define IDD_VASQUIL_CONFIG 101
#define IDC_THRESHOLD 1002
#define IDC_SPACING 1005
