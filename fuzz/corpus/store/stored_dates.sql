UPDATE prefs SET sval = '5247593600000000000' WHERE key = 'when';
UPDATE prefs SET ival = 4294967296 WHERE key = 'ratio';
