#pragma once

// How a run judges a permanent redirect (301, 308), --redirects: the link
// works, but should name its final address.
enum class RedirectPolicy {
    Ok,   // a warning, counted in the summary
    Warn, // a warning, listed with the final address
    Fail, // broken, its detail naming the final address
};
