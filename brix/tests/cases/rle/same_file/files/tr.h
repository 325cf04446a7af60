trace("aaaa");
