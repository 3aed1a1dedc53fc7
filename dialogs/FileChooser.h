#pragma once
// Placeholder: the dialogs change defines this interface.
