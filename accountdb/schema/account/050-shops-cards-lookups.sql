-- Retail shops and their counters, member cards, and the customer lookup tables the client
-- record refers to. Keys are organisation code + serial like the other master tables; DownLogNo
-- is raised on every change so that the front ends fetch the changed rows.
CREATE TABLE QTShop (
    ShopNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ShopCode            VARCHAR(8) NOT NULL UNIQUE,
    ShopNAme            VARCHAR(60),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    IsRegist            INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE QTShopTem (
    ShopTemNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ShopTemCode         VARCHAR(20) NOT NULL UNIQUE,
    ShopTemName         VARCHAR(60),
    ShopNo              VARCHAR(20) REFERENCES QTShop (ShopNo),
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_QTShopTem_ShopNo ON QTShopTem (ShopNo);

CREATE TABLE QTCards (
    CardNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    CardsCode           VARCHAR(40) NOT NULL UNIQUE,
    HolderNAme          VARCHAR(50),
    CardType            VARCHAR(20),
    SalesType           VARCHAR(20),
    Discount            DOUBLE PRECISION,
    Amount              {money} DEFAULT 0,
    Password            VARCHAR(40),
    Sex                 VARCHAR(4),
    SendDate            {datetime},
    BeginDate           {datetime},
    BirhtDate           {datetime},
    Telephone           VARCHAR(40),
    PostNo              VARCHAR(20),
    Address             VARCHAR(200),
    Memo                VARCHAR(200),
    SendOperator        VARCHAR(50),
    TotalSaleCount      INTEGER DEFAULT 0,
    TotalSaleAmount     {money} DEFAULT 0,
    StopFlag            INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

-- Customer lookup tables: a row with SysFlag 1 cannot be deleted.
CREATE TABLE KHBSourece (
    KHSoureceNo         VARCHAR(20) NOT NULL PRIMARY KEY,
    KHSoureceCode       VARCHAR(20) NOT NULL UNIQUE,
    KHSoureceName       VARCHAR(60),
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE KHBStatus (
    KHStatusNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    KHStatusCode        VARCHAR(20) NOT NULL UNIQUE,
    KHStatusNAme        VARCHAR(60),
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE KHBClientKind (
    ClientKindNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientKindName      VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE KHBIndustry (
    IndustryNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    IndustryName        VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);

CREATE TABLE KHBCreditLevel (
    CreditNo            VARCHAR(20) NOT NULL PRIMARY KEY,
    CreaditNAme         VARCHAR(60) NOT NULL UNIQUE,
    Memo                VARCHAR(200),
    SysFlag             INTEGER DEFAULT 0
);
