-- The customer lookups the contact records and opportunities refer to (a row with SysFlag 1 cannot
-- be deleted), and the log of clients shared with or moved to other operators.
CREATE TABLE KHContactMeans (
    CMeansNo            VARCHAR(20) NOT NULL PRIMARY KEY,
    CMeansName          VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE KHContactKind (
    CKindNo             VARCHAR(20) NOT NULL PRIMARY KEY,
    CKindNAme           VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE KHBChanceLevel (
    ChanceLevelNo       VARCHAR(20) NOT NULL PRIMARY KEY,
    ChanceLeveName      VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE KHBInterviewType (
    InteviewTypeNo      VARCHAR(20) NOT NULL PRIMARY KEY,
    InteviewTypeName    VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

-- One row per client and destination operator of a share ("共享") or a move ("转移").
CREATE TABLE KHOPChange (
    KHOPChangeNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    ChangeDate          {datetime},
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    OldOpName           VARCHAR(50),
    NewOpName           VARCHAR(50),
    Reasons             TEXT,
    ChangeType          VARCHAR(10) NOT NULL
);
CREATE INDEX IX_KHOPChange_Client ON KHOPChange (ClientNo);
