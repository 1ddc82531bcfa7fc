-- Operators, their granted rights, the company record and the document-number counters.

CREATE TABLE JBUser (
    UserNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    UserCode        VARCHAR(20) NOT NULL UNIQUE,
    UserName        VARCHAR(50) NOT NULL,
    Password        VARCHAR(50),
    StopFlag        INTEGER DEFAULT 0,
    SystemFlag      INTEGER DEFAULT 0,
    DepartmentNo    VARCHAR(20)
);

-- An operator with granted rights is deleted together with them; the key refuses rights of
-- operators that do not exist.
CREATE TABLE XTOPRight (
    UserNo          VARCHAR(20) NOT NULL REFERENCES JBUser (UserNo),
    ModuleId        INTEGER NOT NULL,
    RightTypeNo     VARCHAR(20) NOT NULL,
    PRIMARY KEY (UserNo, ModuleId, RightTypeNo)
);

CREATE TABLE JBOrgan (
    OrganNO         VARCHAR(20) NOT NULL PRIMARY KEY,
    OrganCode       VARCHAR(4) UNIQUE,
    OrganName       VARCHAR(100) NOT NULL,
    Telephone       VARCHAR(40),
    Fax             VARCHAR(40),
    Address         VARCHAR(200),
    Email           VARCHAR(100),
    Url             VARCHAR(200),
    LegMan          VARCHAR(50),
    Memo            TEXT
);

CREATE TABLE JBBill (
    BillName        VARCHAR(40) NOT NULL PRIMARY KEY,
    PreNo           VARCHAR(10),
    OrderNo         INTEGER DEFAULT 0,
    BillLine        INTEGER,
    BillDate        {datetime},
    BillCount       INTEGER
);
