var copy = { ...window.original };
